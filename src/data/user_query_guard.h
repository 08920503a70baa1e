// Queries that users write (a list's stored query, a query typed in the SQL
// tool) can run away: a recursive query that never ends, a zeroblob of
// 400 MB, a join of a table with itself five times. While a guard lives, the
// engine calls back every few thousand steps of its machine: the guard asks
// the window whether the user wants the query stopped (Escape, a Cancel
// button) and stops it itself when it takes more memory than any list needs.
// A stopped query fails with an Error saying why; the connection stays open
// and usable, and nothing but that query is undone.
//
// The engine (SQLite 3.15) has no hard heap limit of its own: the soft heap
// limit only asks the page cache to give memory back and is one figure for the
// whole process. So the bound is twofold: the connection's length limit caps
// any one value while the guard lives (zeroblob, printf and group_concat
// check it), and the progress handler stops the query when the engine's
// memory grows past a bound since the query began. Rows the caller keeps are
// counted through `keep`.
#pragma once

#include <QElapsedTimer>
#include <cstdint>

#include "platform/error.h"

struct sqlite3;

namespace orvalda {

class Connection;
class Value;

// What the window offers while a user's query runs on its thread.
class QueryStopWatch {
public:
    virtual ~QueryStopWatch() = default;
    // A query starts; `stopAsked` follows until `finished`.
    virtual void started() = 0;
    // Asked about every `UserQueryGuard::kAskEveryMs` while the query runs:
    // true stops it. May process the window's events.
    virtual bool stopAsked() = 0;
    virtual void finished() = 0;
};

class UserQueryGuard {
public:
    // Any one value a user's query may make or read.
    static constexpr int kMaxValueBytes = 32 * 1024 * 1024;
    // What a query may take, in the engine and in the rows kept, over what
    // the process used when it began.
    static constexpr std::int64_t kMaxQueryBytes = 256LL * 1024 * 1024;
    static constexpr int kStepsPerCheck = 1000;
    static constexpr int kAskEveryMs = 40;

    // Numbers of the three stops (the engine's own codes for them).
    static constexpr long kStoppedByUser = 9;      // SQLITE_INTERRUPT
    static constexpr long kTooMuchMemory = 7;      // SQLITE_NOMEM
    static constexpr long kValueTooBig = 18;       // SQLITE_TOOBIG

    // `connection` may be null (a source outside the data layer): then only
    // the rows kept are counted and the watch is asked at each `keep`.
    // `watch` may be null: the bounds hold, no one is asked.
    UserQueryGuard(Connection* connection, QueryStopWatch* watch, std::int64_t maxQueryBytes = kMaxQueryBytes);
    ~UserQueryGuard();
    UserQueryGuard(const UserQueryGuard&) = delete;
    UserQueryGuard& operator=(const UserQueryGuard&) = delete;

    // Runs `read`, which steps the connection's statements. An engine error
    // that the guard caused comes out as the stop's own Error; any other
    // passes unchanged.
    template <typename Read>
    void run(Read&& read) {
        try {
            read();
        } catch (const Error& error) {
            throw explained(error);
        }
    }

    // The caller keeps `bytes` more of the query's rows. Throws the memory
    // stop past the bound, or the user's stop when asked.
    void keep(std::int64_t bytes);
    // About what a value takes where it is kept.
    static std::int64_t bytesOf(const Value& value);

    // Whether an error is one of the guard's stops (the window reports those
    // as stops, not as faults of the SQL).
    static bool isStop(const Error& error);

private:
    enum class Stop { None, User, Memory };
    static int progress(void* self);
    bool shouldStop();
    Error explained(const Error& error) const;
    Error stopError() const;

    sqlite3* db_ = nullptr;
    QueryStopWatch* watch_;
    int previousLengthLimit_ = 0;
    std::int64_t maxQueryBytes_;
    std::int64_t memoryAtStart_ = 0;
    std::int64_t kept_ = 0;
    QElapsedTimer sinceAsked_;
    Stop stop_ = Stop::None;
};

}  // namespace orvalda
