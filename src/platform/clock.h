// "Now" for the whole system, so tests can fix the date and time.
#pragma once

#include <QDate>
#include <QDateTime>

namespace orvalda {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands where it is told; tests move it by hand.
class SettableClock : public Clock {
public:
    explicit SettableClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }
    void set(const QDateTime& at) { at_ = at; }
    void advanceSeconds(qint64 seconds) { at_ = at_.addSecs(seconds); }

private:
    QDateTime at_;
};

}  // namespace orvalda
