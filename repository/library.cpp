// The personal library's entry points that the catalogue and the routes call.
#include "repository/desktoprepository_p.h"

void DesktopRepository::Private::loadLibrary(bool)
{
}

void DesktopRepository::Private::resolveLibrary()
{
    rebuild();
}
