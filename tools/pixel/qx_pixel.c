/* qx-pixel X Y: prints the colour of one pixel of the X screen's root window
 * (DISPLAY) as RRGGBB and exits 0; exits 1 when the display cannot be opened
 * or the point lies off the screen, 2 on bad arguments. The real-window step
 * player polls its pixel conditions with it: it reads a 1 x 1 area, where an
 * image tool's crop of the root window grabs and converts the whole screen.
 *
 * qx-pixel --window ID X Y: X Y is a step point (the game full screen on a
 * 1920 x 1080 screen); prints "PX PY RRGGBB", the point where it shows now on
 * window ID's client area and its colour ("-" off the screen). A client as
 * large as the screen shows the point unchanged. Exits 3 when the window is
 * gone. The player asks this at every point, once a process, where a shell
 * would start three tools. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

/* The 8-bit value of the channel under mask in pixel. */
static int channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0, bits = 0;
    unsigned long value;
    if (mask == 0)
        return 0;
    while (!(mask & 1ul)) {
        mask >>= 1;
        ++shift;
    }
    while (mask & 1ul) {
        mask >>= 1;
        ++bits;
    }
    value = (pixel >> shift) & ((1ul << bits) - 1);
    if (bits >= 8)
        return (int)(value >> (bits - 8));
    return (int)(value * 255 / ((1ul << bits) - 1));
}

static int parse(const char* text, int* out)
{
    char* end;
    long v = strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < 0 || v > 65535)
        return 0;
    *out = (int)v;
    return 1;
}

/* The colour of the root window's pixel at x, y as RRGGBB into out[7]; 0 when
 * the point lies off the screen (the root's attributes in screen). */
static int read_pixel(Display* display, const XWindowAttributes* screen, int x, int y, char* out)
{
    XImage* image;
    if (x < 0 || y < 0 || x >= screen->width || y >= screen->height)
        return 0;
    image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    {
        unsigned long pixel = XGetPixel(image, 0, 0);
        Visual* visual = screen->visual;
        snprintf(out, 7, "%02X%02X%02X", channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                 channel(pixel, visual->blue_mask));
    }
    XDestroyImage(image);
    return 1;
}

/* A window that went away answers with an error, which is no reason to end. */
static int window_error;
static int on_error(Display* display, XErrorEvent* event)
{
    (void)display;
    (void)event;
    window_error = 1;
    return 0;
}

/* Where step point x, y shows on the client area of window: unchanged while
 * it fills the screen; else the 1024 x 768 virtual screen (x from 240 at a
 * scale of 1.40625 on the steps' screen) centred on the client at its scale. */
static int map_point(Display* display, const XWindowAttributes* screen, Window window, int* x, int* y)
{
    Window child;
    XWindowAttributes client;
    int ox = 0, oy = 0;
    double s;
    XSetErrorHandler(on_error);
    if (!XGetWindowAttributes(display, window, &client) ||
        !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &ox, &oy, &child))
        return 0;
    XSync(display, False);
    if (window_error)
        return 0;
    if (client.width == screen->width && client.height == screen->height)
        return 1;
    s = client.width / 1024.0 < client.height / 768.0 ? client.width / 1024.0 : client.height / 768.0;
    *x = (int)(ox + (client.width - 1024 * s) / 2 + (*x - 240) / 1.40625 * s + 0.5);
    *y = (int)(oy + (client.height - 768 * s) / 2 + *y / 1.40625 * s + 0.5);
    return 1;
}

int main(int argc, char** argv)
{
    int x, y, ok;
    unsigned long window = 0;
    char colour[7];
    Display* display;
    XWindowAttributes screen;

    if (argc == 5 && strcmp(argv[1], "--window") == 0) {
        char* end;
        window = strtoul(argv[2], &end, 0);
        if (end == argv[2] || *end != '\0')
            window = 0;
        argv += 2;
        argc = window ? 3 : 0;  /* an id that is not one is a usage error */
    }
    if (argc != 3 || !parse(argv[1], &x) || !parse(argv[2], &y)) {
        fprintf(stderr, "usage: qx-pixel [--window ID] X Y\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "qx-pixel: cannot open the display\n");
        return 1;
    }
    if (!XGetWindowAttributes(display, DefaultRootWindow(display), &screen)) {
        XCloseDisplay(display);
        return 1;
    }
    if (window) {
        if (!map_point(display, &screen, (Window)window, &x, &y)) {
            XCloseDisplay(display);
            return 3;
        }
        printf("%d %d %s\n", x, y, read_pixel(display, &screen, x, y, colour) ? colour : "-");
        XCloseDisplay(display);
        return 0;
    }
    ok = read_pixel(display, &screen, x, y, colour);
    if (ok)
        printf("%s\n", colour);
    else
        fprintf(stderr, "qx-pixel: %d,%d lies off the screen\n", x, y);
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
