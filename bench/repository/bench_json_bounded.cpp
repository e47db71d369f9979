// Times the whole bounded parse of a reply body (scan, library parse, wipe and
// bounds) against a bare QJsonDocument::fromJson of the same bytes, on a
// catalogue-shaped body that stays inside every bound. Prints the figures and
// their ratio; it never fails on time.
#include "repository/jsonbounds.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 40 000 movie rows of 20 values each, shaped like a provider's stream list:
// escaped slashes in addresses, escaped Turkish letters in some names.
QByteArray catalogueBody()
{
    QByteArray body;
    body.reserve(18 * 1024 * 1024);
    body += '[';
    for (int i = 0; i < 40000; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i)
            body += ',';
        body += "{\"num\":" + n + ",\"name\":\"TR: Film " + n + (i % 3 ? " \\u00c7ok G\\u00fczel" : " Yeni") +
            " (2021)\",\"stream_type\":\"movie\",\"stream_id\":" + QByteArray::number(100000 + i) +
            ",\"stream_icon\":\"https:\\/\\/img.provider.example\\/posters\\/" + n +
            ".jpg\",\"rating\":\"7.2\",\"rating_5based\":3.6,\"added\":\"1700000000\",\"is_adult\":0,"
            "\"category_id\":\"" + QByteArray::number(i % 80) + "\",\"category_ids\":[" + QByteArray::number(i % 80) +
            "],\"container_extension\":\"mkv\",\"custom_sid\":null,\"direct_source\":\"\",\"tmdb\":\"" +
            QByteArray::number(500000 + i) + "\",\"trailer\":\"\",\"year\":\"2021\",\"genre\":\"Aksiyon, Dram\","
            "\"plot\":\"Bir \\u015fehirde ge\\u00e7en uzun bir hikaye.\",\"episode_run_time\":\"95\"}";
    }
    body += ']';
    return body;
}

double medianMs(int rounds, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main()
{
    const QByteArray body = catalogueBody();
    constexpr int rounds = 9;

    QByteArray check = body;
    check.detach();
    const QJsonDocument bounded = parseBoundedJson(check);
    if (bounded.isNull() || bounded != QJsonDocument::fromJson(body) || !jsonBounded(bounded)) {
        std::fprintf(stderr, "the body does not pass the bounded parse\n");
        return 1;
    }

    const double bare = medianMs(rounds, [&] {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        if (document.array().size() != 40000)
            std::abort();
    });
    const double whole = medianMs(rounds, [&] {
        QByteArray bytes = body;
        bytes.detach(); // the copy a reply hands to its parse task
        if (parseBoundedJson(bytes).array().size() != 40000)
            std::abort();
    });
    const double scanOnly = medianMs(rounds, [&] {
        JsonScanner scanner(body);
        if (!scanner.scanDocument())
            std::abort();
    });
    const QJsonDocument parsed = QJsonDocument::fromJson(body);
    const double walkOnly = medianMs(rounds, [&] {
        if (!jsonBounded(parsed))
            std::abort();
    });

    std::printf("body: %.1f MiB, 40000 rows, %lld values\n", body.size() / 1048576.0,
        static_cast<long long>([&] {
            JsonScanner scanner(body);
            scanner.scanDocument();
            return scanner.valueCount();
        }()));
    std::printf("bare QJsonDocument::fromJson      %8.1f ms\n", bare);
    std::printf("bounded parse (scan+parse+wipe)   %8.1f ms\n", whole);
    std::printf("  scanner alone                   %8.1f ms\n", scanOnly);
    std::printf("  bounds walk alone (not needed)  %8.1f ms\n", walkOnly);
    std::printf("ratio bounded / bare              %8.2f x (aim: at most 1.5 x)\n", whole / bare);
    return 0;
}
