#include "net/dns_reply.h"

#include "platform/windows1252.h"

namespace orvalda::dns {
namespace {

constexpr unsigned char kPointerBits = 0xC0;
// Answer fields after the owner name: type, class, time to live, data length.
constexpr int kAnswerFixedSize = 10;

bool has(const QByteArray& reply, int position, int count) {
    return position >= 0 && count >= 0 && position <= reply.size() - count;
}

unsigned char byteAt(const QByteArray& reply, int position) {
    return static_cast<unsigned char>(reply.at(position));
}

quint16 word(const QByteArray& reply, int position) {
    return static_cast<quint16>((byteAt(reply, position) << 8) | byteAt(reply, position + 1));
}

// Walks the name at `position`, gathering its labels when `labels` is
// given: the question's and the owners' names are only stepped over.
bool walkName(const QByteArray& reply, int& position, QByteArray* labels) {
    // `at` walks the labels, following pointers; `position` stays in the
    // record the name starts in, where the caller goes on.
    int at = position;
    int pointers = 0;
    bool jumped = false;
    bool first = true;
    while (true) {
        if (!has(reply, at, 1)) return false;
        const unsigned char length = byteAt(reply, at);
        if (length == 0) {
            if (!jumped) position = at + 1;
            break;
        }
        if ((length & kPointerBits) == kPointerBits) {
            if (!has(reply, at, 2)) return false;
            const int target = word(reply, at) & 0x3FFF;
            // Only backwards: a pointer to itself or further on could loop.
            if (target >= at || ++pointers > kMaxPointersPerName) return false;
            if (!jumped) position = at + 2;
            jumped = true;
            at = target;
            continue;
        }
        // Lengths 64 to 191 are reserved label kinds, not text.
        if (length > kMaxLabelLength || !has(reply, at + 1, length)) return false;
        if (labels) {
            if (!first) labels->append('.');
            labels->append(reply.constData() + at + 1, length);
        }
        first = false;
        at += 1 + length;
    }
    return true;
}

}  // namespace

bool ReadDNSName(const QByteArray& reply, int& position, QString& name) {
    QByteArray labels;
    if (!walkName(reply, position, &labels)) return false;
    name += windows1252::decode(labels);
    return true;
}

MXAnswer ParseMXResponse(const QByteArray& reply, int position, int answerCount) {
    MXAnswer answer;
    bool haveBest = false;
    quint16 best = 0;

    if (!walkName(reply, position, nullptr)) return answer;
    position += 4;  // question type and class

    for (int i = 0; i < answerCount; ++i) {
        if (!walkName(reply, position, nullptr) || !has(reply, position, kAnswerFixedSize)) break;
        const quint16 type = word(reply, position);
        const int dataLength = word(reply, position + 8);
        const int data = position + kAnswerFixedSize;
        if (type != kTypeMX || !has(reply, data, dataLength) || dataLength < 3) break;

        const quint16 preference = word(reply, data);
        int exchange = data + 2;
        QString host;
        if (!ReadDNSName(reply, exchange, host) || exchange > data + dataLength) break;
        host = host.trimmed();
        if (!host.isEmpty()) {
            answer.MXRecords.append({host, preference});
            if (!haveBest || preference < best) {
                haveBest = true;
                best = preference;
                answer.BestMX = host;
            }
        }
        position = data + dataLength;
    }
    SortMXRecords(answer.MXRecords, false);
    return answer;
}

void SortMXRecords(QList<MXRecord>& records, bool descending) {
    const auto outOfOrder = [descending](const MXRecord& a, const MXRecord& b) {
        return descending ? a.preference < b.preference : a.preference > b.preference;
    };
    // Each pass ends before the previous pass's last swap; past it all is in order.
    qsizetype end = records.size() - 1;
    while (end > 0) {
        qsizetype lastSwap = 0;
        for (qsizetype i = 0; i < end; ++i) {
            if (outOfOrder(records[i], records[i + 1])) {
                records.swapItemsAt(i, i + 1);
                lastSwap = i;
            }
        }
        end = lastSwap;
    }
}

}  // namespace orvalda::dns
