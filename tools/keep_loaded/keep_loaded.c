/* Preloaded into a sanitizer build's real-window runs (scripts/screen/play.sh):
 * every library stays loaded until the process ends. The leak check runs at
 * exit, after the display's libraries have unloaded theirs (the GL driver that
 * closing the X display lets go of): a block that only such a library still
 * pointed to would be reported as leaked by code that is no longer there. */

int dlclose(void* handle);

int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
