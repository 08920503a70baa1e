// Reading the MX records out of a DNS reply: names with their compression
// pointers, the question and each answer walked by their lengths, every read
// checked against the bytes received. The reply comes from the network, so
// nothing in it is trusted: a pointer loop, a forward pointer, a label of a
// reserved kind or a record cut short ends the walk, never the program.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace orvalda::dns {

constexpr int kHeaderSize = 12;
constexpr quint16 kTypeMX = 15;
constexpr quint16 kClassIN = 1;
constexpr int kMaxLabelLength = 63;
// A name may follow this many compression pointers, each to an earlier byte.
constexpr int kMaxPointersPerName = 16;

struct MXRecord {
    QString host;
    quint16 preference = 0;
    bool operator==(const MXRecord&) const = default;
};

// What a reply held: the exchanger of lowest preference (the first of them
// on a tie; "" when none) and every MX record read, sorted by preference.
struct MXAnswer {
    QString BestMX;
    QList<MXRecord> MXRecords;
};

// Appends the name at `position` to `name`, labels joined by ".", each byte
// one character of the 8-bit code page, and moves `position` past the name
// (past its zero byte, or past the first pointer). False, with `name` and
// `position` as they may have been left, when the name is not sound.
bool ReadDNSName(const QByteArray& reply, int& position, QString& name);

// The MX records of a reply: one question name at `position`, then
// `answerCount` answers. The walk stops at the first answer that is not MX or
// that is not sound, keeping the records read before it.
MXAnswer ParseMXResponse(const QByteArray& reply, int position, int answerCount);

// Bubble sort by preference that keeps records of equal preference in their
// reply order.
void SortMXRecords(QList<MXRecord>& records, bool descending);

}  // namespace orvalda::dns
