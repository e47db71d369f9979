#pragma once

#include "repository/desktoprepository_p.h"

// Lets a test read the repository's private state and drive its timers'
// handlers directly, instead of waiting for them.
class RepositoryTestProbe
{
public:
    static DesktopRepository::Private &of(DesktopRepository &repository) { return *repository.d; }
};
