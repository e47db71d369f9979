#pragma once

#include <QByteArray>

#include <thread>

// Keeps a copy of everything this process writes to descriptors 1 and 2 --
// through stdio, Qt's messages or straight to the descriptor, as libVLC
// does -- while passing it on to where the descriptors pointed before.
class OutputCapture
{
public:
    OutputCapture() = default;
    ~OutputCapture();

    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Puts a pipe behind each descriptor. False when it could not.
    bool start();
    // Gives the descriptors back and returns what was written to each since
    // `start`, once the pipes have run dry. `complete` tells whether they
    // did: a copy of a descriptor that something else still holds keeps its
    // pipe open.
    struct Captured
    {
        QByteArray standardOutput;
        QByteArray standardError;
        bool complete = false;
    };
    Captured stop();

private:
    void pump();

    int m_saved[2] = {-1, -1};
    int m_pipes[2] = {-1, -1}; // read ends, for descriptors 1 and 2
    int m_wake[2] = {-1, -1};  // tells the reader that stop() has begun
    QByteArray m_copies[2];
    bool m_complete = false;
    std::thread m_reader;
};
