/* qx-pixel X Y: prints the colour of one pixel of the X screen's root window
 * (DISPLAY) as RRGGBB and exits 0; exits 1 when the display cannot be opened
 * or the point lies off the screen, 2 on bad arguments. The real-window step
 * player polls its pixel conditions with it: it reads a 1 x 1 area, where an
 * image tool's crop of the root window grabs and converts the whole screen. */
#include <stdio.h>
#include <stdlib.h>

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

int main(int argc, char** argv)
{
    int x, y, ok = 0;
    Display* display;
    Window root;
    XWindowAttributes attributes;
    XImage* image;

    if (argc != 3 || !parse(argv[1], &x) || !parse(argv[2], &y)) {
        fprintf(stderr, "usage: qx-pixel X Y\n");
        return 2;
    }
    display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "qx-pixel: cannot open the display\n");
        return 1;
    }
    root = DefaultRootWindow(display);
    if (XGetWindowAttributes(display, root, &attributes) && x < attributes.width && y < attributes.height) {
        image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image) {
            unsigned long pixel = XGetPixel(image, 0, 0);
            Visual* visual = attributes.visual;
            printf("%02X%02X%02X\n", channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                   channel(pixel, visual->blue_mask));
            XDestroyImage(image);
            ok = 1;
        }
    } else {
        fprintf(stderr, "qx-pixel: %d,%d lies off the screen\n", x, y);
    }
    XCloseDisplay(display);
    return ok ? 0 : 1;
}
