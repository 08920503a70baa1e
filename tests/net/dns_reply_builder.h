// Hand-made DNS replies for the parser's tests and the fuzzer's seeds: every
// byte where the test puts it, hostile ones included.
#pragma once

#include <QByteArray>
#include <QList>

namespace orvalda::test {

class ReplyBuilder {
public:
    // Header with `answers` answers, then the question for `domain` (type MX).
    ReplyBuilder(const QByteArray& domain, int answers) {
        bytes_ = QByteArray::fromHex("11df81800001") + word(answers) + QByteArray::fromHex("00000000");
        bytes_ += name(domain) + QByteArray::fromHex("000f0001");
    }

    // A name as labels and a final zero.
    static QByteArray name(const QByteArray& dotted) {
        QByteArray out;
        for (const QByteArray& label : dotted.split('.')) out += char(label.size()) + label;
        return out + char(0);
    }
    static QByteArray pointer(int offset) { return word(0xC000 | offset); }
    static QByteArray word(int value) {
        return QByteArray(1, static_cast<char>(value >> 8)) + static_cast<char>(value & 0xFF);
    }

    // One answer: owner name bytes, type, class IN, TTL 60, then `data`.
    ReplyBuilder& answer(const QByteArray& owner, int type, const QByteArray& data) {
        bytes_ += owner + word(type) + QByteArray::fromHex("00010000003c") + word(static_cast<int>(data.size())) + data;
        return *this;
    }
    // An MX answer whose owner is the question's name (a pointer to 12).
    ReplyBuilder& mx(int preference, const QByteArray& exchange) {
        return answer(pointer(12), 15, word(preference) + exchange);
    }
    ReplyBuilder& raw(const QByteArray& more) {
        bytes_ += more;
        return *this;
    }
    int size() const { return static_cast<int>(bytes_.size()); }
    QByteArray bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

}  // namespace orvalda::test
