#pragma once

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>


// The common part of the C++ stand-ins of `repository` and `player` in the
// Quick Tests. The subclasses declare the real class's properties, read-only
// and with its notify signals, and its invokable methods, which only record
// their calls. Tests drive the state with `update`, which emits each notify
// signal of the changed properties once, as the real classes do.
class FakeQmlObject : public QObject
{
    Q_OBJECT

public:
    // Engine whose errors report a misused control (an unknown property, a
    // value of the wrong type) to the test.
    void setEngine(QJSEngine *engine) { m_engine = engine; }

    // Test controls, not part of the real classes.
    Q_INVOKABLE void update(const QVariantMap &changes);
    // What a later call of `method` returns; a function is called with the
    // call's arguments (and may change the state, as the real method would).
    Q_INVOKABLE void respond(const QString &method, const QJSValue &answer);
    Q_INVOKABLE int callCount(const QString &method) const;
    // The argument lists of every call of `method`, oldest first.
    Q_INVOKABLE QVariantList calls(const QString &method) const;
    // The names of every call, oldest first.
    Q_INVOKABLE QStringList callNames() const;
    Q_INVOKABLE void clearCalls();

    // The names of the controls above, for the checks against the real classes.
    static QStringList controlNames();

protected:
    explicit FakeQmlObject(QObject *parent = nullptr);

    // Gives every property declared by the subclass its type's empty value,
    // then the given defaults. Called by the subclass constructors.
    void initialiseState(const QMetaObject &own, const QVariantMap &defaults);

    template<typename T>
    T value(const char *property) const
    {
        return m_state.value(QLatin1String(property)).template value<T>();
    }

    // Records a call and returns the test's answer for it (invalid without one).
    QVariant record(const char *method, const QVariantList &arguments = {});

private:
    void fail(const QString &message) const;

    QPointer<QJSEngine> m_engine;
    int m_ownPropertyOffset = 0;
    QVariantMap m_state;
    QHash<QString, QJSValue> m_answers;
    QList<QPair<QString, QVariantList>> m_calls;
};
