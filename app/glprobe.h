#pragma once

#include <QByteArray>

// Whether the OpenGL that this process would get on its X display is a
// software rasteriser. Where it is, Qt Quick's own software renderer draws
// the same scenes for far less memory: Mesa's rasteriser brings LLVM, a GL
// state per window and a texture copy of every image.
//
// The display's GL is asked in a child process, so that its driver never
// loads into this one: once loaded it stays, tens of MiB, whatever renders.

// Starts the child; call while the process has one thread, before the
// application object exists. Does nothing where the platform has no such
// probe.
void startSoftwareGlProbe();

// The child's answer, waiting for it the first time for at most `timeoutMs`;
// false when there was no probe or it gave no answer in time.
bool softwareGlDetected(int timeoutMs);

// Whether a GL_RENDERER text names a software rasteriser.
bool isSoftwareRasteriser(const QByteArray &renderer);
