#pragma once

#include "support/fakeartwork.h"
#include "support/fakeservice.h"

#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// A FakeService and a FakeArtworkServer (over TLS) on a thread of their own,
// for tests that drive a whole client: the servers answer while the client's
// thread is busy, blocked or waiting in a nested event loop, and nothing the
// servers do shows up in the client thread's timings. The servers are only
// touched on their thread, through `call`.
class FakeServiceThread
{
public:
    // Starts the thread and both servers; `listening` tells whether they came up.
    FakeServiceThread();
    ~FakeServiceThread();

    FakeServiceThread(const FakeServiceThread &) = delete;
    FakeServiceThread &operator=(const FakeServiceThread &) = delete;

    bool listening() const { return m_listening; }
    QUrl baseUrl() const { return m_baseUrl; }
    QUrl artworkBaseUrl() const { return m_artworkBaseUrl; }

    // Runs `task` with the service on the service's thread and returns its
    // result once it has run.
    template<typename Task>
    auto call(Task task) -> std::invoke_result_t<Task, FakeService &>
    {
        using Result = std::invoke_result_t<Task, FakeService &>;
        if constexpr (std::is_void_v<Result>) {
            run([&] { task(*m_service); });
        } else {
            std::optional<Result> result;
            run([&] { result.emplace(task(*m_service)); });
            return std::move(*result);
        }
    }

private:
    void run(const std::function<void()> &work);

    QThread m_thread;
    QObject *m_anchor = nullptr; // lives on m_thread; the context of every call
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<FakeArtworkServer> m_artwork;
    bool m_listening = false;
    QUrl m_baseUrl;
    QUrl m_artworkBaseUrl;
};
