#include "net/respostes_servidor.h"

#include "platform/windows1252.h"

namespace orvalda {
namespace {

// "250-": an SMTP line that another line of the same reply follows.
bool continues(const QString& line) {
    return line.size() >= 4 && line.at(0).isDigit() && line.at(1).isDigit() && line.at(2).isDigit() &&
           line.at(3) == QLatin1Char('-');
}

}  // namespace

void RespostesServidor::reset(Protocol protocol) {
    protocol_ = protocol;
    expectList_ = false;
    pending_.clear();
    lines_.clear();
    replyLength_ = 0;
    complete_.clear();
}

bool RespostesServidor::endsReply(const QString& line) const {
    if (protocol_ == Protocol::SMTP) return !continues(line);
    if (!expectList_) return true;
    // A list follows only a positive first line.
    if (lines_.size() == 1) return !line.startsWith(QLatin1String("+OK"), Qt::CaseInsensitive);
    return line == QLatin1String(".");
}

bool RespostesServidor::append(const QByteArray& bytes) {
    pending_ += bytes;
    bool overflow = false;
    qsizetype start = 0;
    for (qsizetype lf = pending_.indexOf('\n'); lf >= 0; lf = pending_.indexOf('\n', start)) {
        qsizetype end = lf;
        if (end > start && pending_.at(end - 1) == '\r') --end;
        if (end - start > kMaxLineLength) {
            overflow = true;
            break;
        }
        const QString line = windows1252::decode(pending_.mid(start, end - start));
        start = lf + 1;
        lines_ << line;
        replyLength_ += line.size() + 2;
        if (replyLength_ > kMaxReplyLength) {
            overflow = true;
            break;
        }
        if (endsReply(line)) {
            QString reply;
            reply.reserve(replyLength_);
            for (const QString& l : std::as_const(lines_)) reply += l + QStringLiteral("\r\n");
            complete_ << reply;
            if (protocol_ == Protocol::POP3) expectList_ = false;
            lines_.clear();
            replyLength_ = 0;
        }
    }
    pending_.remove(0, start);
    // A line still open may end in the CR of its line end.
    const qsizetype open = pending_.size() - (pending_.endsWith('\r') ? 1 : 0);
    if (overflow || open > kMaxLineLength) {
        pending_.clear();
        lines_.clear();
        replyLength_ = 0;
        return false;
    }
    return true;
}

std::optional<QString> RespostesServidor::next() {
    if (complete_.isEmpty()) return std::nullopt;
    return complete_.takeFirst();
}

}  // namespace orvalda
