#pragma once

#include <QByteArray>
#include <QtGlobal>

// The structural pre-check of reply bodies written plainly, byte by byte as
// its rules read: the plain form that JsonScanner's word-at-a-time scanning
// must agree with (whether the bytes pass, and on a pass how many values and
// how long the longest string were).
struct PlainJsonScan
{
    bool passed = false;
    qint64 values = 0;
    qint64 longestString = 0;
};

PlainJsonScan plainJsonScan(const QByteArray &bytes);
