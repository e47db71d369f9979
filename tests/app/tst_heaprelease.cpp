#include "app/heaprelease.h"

#include <QTest>

#include <memory>
#include <vector>

// Steps of the repository: (busy, browse revision) at each stateChanged.
using Steps = QList<QPair<bool, int>>;

// The repository's face that the idle release reads.
class IdleSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool busy MEMBER busy NOTIFY stateChanged)
    Q_PROPERTY(int browseRevision MEMBER browseRevision NOTIFY stateChanged)

public:
    bool busy = false;
    int browseRevision = 0;

    void change(bool nowBusy, int revision)
    {
        busy = nowBusy;
        browseRevision = revision;
        emit stateChanged();
    }

signals:
    void stateChanged();
};

class TestHeapRelease : public QObject
{
    Q_OBJECT

private slots:
    // Each step is a stateChanged with (busy, revision); the release runs
    // once the repository is idle after a load (busy falling) or a rebuild
    // (a new revision), and for nothing else.
    void releasesOnceIdleAfterALoadOrARebuild_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("releases");
        QTest::newRow("a load ends") << Steps{{true, 0}, {false, 0}} << 1;
        QTest::newRow("a rebuild") << Steps{{false, 1}} << 1;
        QTest::newRow("a load ending in a rebuild") << Steps{{true, 0}, {false, 1}} << 1;
        QTest::newRow("other changes") << Steps{{false, 0}, {false, 0}} << 0;
        QTest::newRow("still loading") << Steps{{true, 0}, {true, 1}} << 0;
        QTest::newRow("busy again before idle") << Steps{{false, 1}, {true, 1}} << 0;
        QTest::newRow("two rebuilds in a row") << Steps{{false, 1}, {false, 2}} << 1;
    }

    void releasesOnceIdleAfterALoadOrARebuild()
    {
        QFETCH(Steps, steps);
        QFETCH(int, releases);
        IdleSource repository;
        int released = 0;
        new IdleHeapRelease(&repository, [&] { ++released; }, 0);
        for (const auto &[busy, revision] : steps)
            repository.change(busy, revision);
        // The zero delay runs out at the next turn of the event loop.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(released, releases);
    }

    // Busy again within the delay: the release waits until the next idle.
    void aLoadWithinTheDelayMovesItOn()
    {
        IdleSource repository;
        int released = 0;
        new IdleHeapRelease(&repository, [&] { ++released; }, 0);
        repository.change(false, 1);
        repository.change(true, 1);
        QCoreApplication::processEvents();
        QCOMPARE(released, 0);
        repository.change(false, 1);
        QTRY_COMPARE(released, 1);
    }

    // The heap is given back without harm, also with nothing to give.
    void releaseFreedHeapRuns()
    {
        releaseFreedHeap();
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < 64; ++i)
            blocks.push_back(std::make_unique<char[]>(64 * 1024));
        blocks.clear();
        releaseFreedHeap();
    }
};

QTEST_GUILESS_MAIN(TestHeapRelease)
#include "tst_heaprelease.moc"
