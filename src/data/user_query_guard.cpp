/*
 * Bounds a user's query from construction to destruction by two routes that share one stop state:
 * the engine's progress callback while it computes, and keep as the caller stores rows. Either may
 * record why the query must end, and explained then turns the engine's error into that reason. The
 * destructor gives the connection its old length limit back.
 */
#include "data/user_query_guard.h"

#include <sqlite3.h>

#include "data/connection.h"
#include "data/value.h"

namespace orvalda {

UserQueryGuard::UserQueryGuard(Connection* connection, QueryStopWatch* watch, std::int64_t maxQueryBytes)
    : db_(connection ? connection->handle() : nullptr), watch_(watch), maxQueryBytes_(maxQueryBytes) {
    // The engine's count covers the whole process, so only growth from this figure is charged to
    // the query.
    memoryAtStart_ = sqlite3_memory_used();
    if (db_) {
        previousLengthLimit_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
        sqlite3_progress_handler(db_, kStepsPerCheck, &UserQueryGuard::progress, this);
    }
    sinceAsked_.start();
    if (watch_) watch_->started();
}

UserQueryGuard::~UserQueryGuard() {
    if (db_) {
        // The handler holds a pointer to this guard, so it must be removed before the guard goes.
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, previousLengthLimit_);
    }
    if (watch_) watch_->finished();
}

// A nonzero return makes the engine abandon the running statement with SQLITE_INTERRUPT.
int UserQueryGuard::progress(void* self) { return static_cast<UserQueryGuard*>(self)->shouldStop() ? 1 : 0; }

bool UserQueryGuard::shouldStop() {
    // The first reason found stays, so later calls cannot change it.
    if (stop_ != Stop::None) return true;
    // With the default 256 MB bound, 100 MB of engine growth plus 157 MB of kept rows stops the
    // query.
    if (sqlite3_memory_used() - memoryAtStart_ + kept_ > maxQueryBytes_) {
        stop_ = Stop::Memory;
        return true;
    }
    if (watch_ && sinceAsked_.elapsed() >= kAskEveryMs) {
        sinceAsked_.restart();
        if (watch_->stopAsked()) stop_ = Stop::User;
    }
    return stop_ != Stop::None;
}

void UserQueryGuard::keep(std::int64_t bytes) {
    kept_ += bytes;
    // Between rows the watch is asked too: a source outside the engine has no
    // other moment to ask it.
    if (shouldStop()) throw stopError();
}

std::int64_t UserQueryGuard::bytesOf(const Value& value) {
    switch (value.type()) {
    // Text is held as UTF-16, two bytes a unit: 10 units add 20 bytes to the Value itself.
    case Value::Type::Text: return static_cast<std::int64_t>(sizeof(Value)) + 2 * value.toString().size();
    case Value::Type::Bytes: return static_cast<std::int64_t>(sizeof(Value)) + value.toBytes().size();
    default: return static_cast<std::int64_t>(sizeof(Value));
    }
}

Error UserQueryGuard::stopError() const {
    if (stop_ == Stop::User)
        return Error(kStoppedByUser, QStringLiteral("Consulta detenida por el usuario."));
    return Error(kTooMuchMemory, QStringLiteral("Consulta detenida: necesita más de %1 MB de memoria.")
                                     .arg(maxQueryBytes_ / (1024 * 1024)));
}

Error UserQueryGuard::explained(const Error& error) const {
    // The engine reports our stop as an interruption; a memory stop may also
    // surface as the engine running out on its own.
    if (stop_ != Stop::None && (error.number() == SQLITE_INTERRUPT || error.number() == SQLITE_NOMEM ||
                                isStop(error)))
        return stopError();
    // The length limit raises this without the progress handler, so stop_ is still None here.
    if (error.number() == SQLITE_TOOBIG)
        return Error(kValueTooBig, QStringLiteral("Consulta detenida: un valor pasa de %1 MB.")
                                       .arg(kMaxValueBytes / (1024 * 1024)));
    return error;
}

bool UserQueryGuard::isStop(const Error& error) {
    return error.number() == kStoppedByUser || error.number() == kTooMuchMemory || error.number() == kValueTooBig;
}

}  // namespace orvalda
