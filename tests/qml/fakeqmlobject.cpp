/*
 * Gives fake QML objects a property store, a call log and prepared answers. A derived class calls
 * initialiseState() in its constructor with its own metaobject; from then on update() accepts just
 * the properties declared from that class on. Invokable methods pass through record(), which logs
 * the call first and then looks for an answer set by respond(). Errors go to the JavaScript engine
 * if there is one, else to the log as warnings.
 */
#include "fakeqmlobject.h"

#include <QMetaProperty>
#include <QSet>

#include <algorithm>

FakeQmlObject::FakeQmlObject(QObject *parent) : QObject(parent) {}

QStringList FakeQmlObject::controlNames()
{
    QStringList names;
    const QMetaObject &meta = staticMetaObject;
    // Starting at methodOffset() leaves out QObject's methods. Overloads and default arguments
    // appear as several entries of one name, hence the removal of duplicates.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        names.append(QString::fromLatin1(meta.method(i).name()));
    names.removeDuplicates();
    return names;
}

void FakeQmlObject::initialiseState(const QMetaObject &own, const QVariantMap &defaults)
{
    m_ownPropertyOffset = own.propertyOffset();
    for (int i = own.propertyOffset(); i < own.propertyCount(); ++i) {
        const QMetaProperty property = own.property(i);
        // A default-constructed value of the declared type, so that even an unset property has the
        // right type.
        m_state.insert(QString::fromLatin1(property.name()), QVariant(property.metaType()));
    }
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        Q_ASSERT(m_state.contains(it.key()));
        QVariant value = it.value();
        value.convert(m_state.value(it.key()).metaType());
        m_state.insert(it.key(), value);
    }
}

void FakeQmlObject::fail(const QString &message) const
{
    if (m_engine)
        m_engine->throwError(message);
    else
        qWarning("%s", qPrintable(message));
}

void FakeQmlObject::update(const QVariantMap &changes)
{
    const QMetaObject *meta = metaObject();
    QList<int> notifiers;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        const int index = meta->indexOfProperty(it.key().toLatin1().constData());
        // An unknown name gives -1, and inherited properties such as objectName lie below the
        // offset, so both are refused.
        if (index < m_ownPropertyOffset) {
            fail(QStringLiteral("%1 has no property %2").arg(QString::fromLatin1(meta->className()), it.key()));
            return;
        }
        const QMetaProperty property = meta->property(index);
        QVariant value = it.value();
        if (value.metaType() != property.metaType() && !value.convert(property.metaType())) {
            fail(QStringLiteral("%1.%2 cannot hold %3")
                     .arg(QString::fromLatin1(meta->className()), it.key(), it.value().toString()));
            return;
        }
        m_state.insert(it.key(), value);
        if (!notifiers.contains(property.notifySignalIndex()))
            notifiers.append(property.notifySignalIndex());
    }
    std::sort(notifiers.begin(), notifiers.end());
    // Signals go out after the whole map is stored, so a handler sees all the changes together,
    // and each signal is sent once.
    for (const int signal : notifiers)
        meta->method(signal).invoke(this, Qt::DirectConnection);
}

void FakeQmlObject::respond(const QString &method, const QJSValue &answer)
{
    m_answers.insert(method, answer);
}

int FakeQmlObject::callCount(const QString &method) const
{
    return int(std::count_if(m_calls.begin(), m_calls.end(),
                             [&](const QPair<QString, QVariantList> &call) { return call.first == method; }));
}

QVariantList FakeQmlObject::calls(const QString &method) const
{
    QVariantList list;
    for (const auto &call : m_calls) {
        if (call.first == method)
            list.append(QVariant(call.second));
    }
    return list;
}

QStringList FakeQmlObject::callNames() const
{
    QStringList names;
    for (const auto &call : m_calls)
        names.append(call.first);
    return names;
}

void FakeQmlObject::clearCalls()
{
    m_calls.clear();
}

QVariant FakeQmlObject::record(const char *method, const QVariantList &arguments)
{
    const QString name = QString::fromLatin1(method);
    // Logged before the answer runs, so a function used as the answer already finds this call
    // counted.
    m_calls.append({name, arguments});
    const auto answer = m_answers.constFind(name);
    if (answer == m_answers.constEnd())
        return {};
    if (!answer->isCallable())
        return answer->toVariant();
    QJSValueList jsArguments;
    for (const QVariant &argument : arguments)
        jsArguments.append(m_engine ? m_engine->toScriptValue(argument) : QJSValue());
    // The copy keeps the function alive if it replaces its own answer through respond() while
    // running.
    QJSValue function = *answer;
    const QJSValue result = function.call(jsArguments);
    if (result.isError())
        fail(result.toString());
    return result.toVariant();
}
