// The DNS reply parser under a fuzzer: any bytes as the reply the MX lookup
// received. The parser must stay inside the bytes, end on every name, and
// give a result that holds together; a crash, a sanitizer report or an
// abort() below is a finding.
//
// Built with libFuzzer when configured with ORVALDA_FUZZ (see CMakeLists.txt);
// otherwise it replays its seeds and past findings as a test.
#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "net/dns_reply.h"
#include "support/fuzz_replay.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "dns reply parser fault: %s\n", what);
        std::abort();
    }
}

void parseAt(const QByteArray& reply, int position, int answers) {
    const orvalda::dns::MXAnswer found = orvalda::dns::ParseMXResponse(reply, position, answers);
    check(found.MXRecords.size() <= std::max(answers, 0), "more records than answers");
    check(found.BestMX.isEmpty() == found.MXRecords.isEmpty(), "a best exchanger without records, or none with");
    for (qsizetype i = 0; i < found.MXRecords.size(); ++i) {
        check(!found.MXRecords[i].host.isEmpty(), "an empty exchanger kept");
        if (i > 0) check(found.MXRecords[i - 1].preference <= found.MXRecords[i].preference, "records out of order");
    }
    // After the stable sort the first record is the first of the lowest preference.
    if (!found.MXRecords.isEmpty()) check(found.BestMX == found.MXRecords.first().host, "wrong best exchanger");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray reply(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int answers = size >= 8 ? (data[6] << 8) | data[7] : 0;
    parseAt(reply, orvalda::dns::kHeaderSize, answers);
    parseAt(reply, 0, 0xFFFF);

    // Every starting point of a name: the position only moves forward, and
    // never past the end.
    for (int start = 0; start < static_cast<int>(std::min<size_t>(size, 128)); ++start) {
        int position = start;
        QString name;
        if (orvalda::dns::ReadDNSName(reply, position, name))
            check(position > start && position <= reply.size(), "name position out of place");
    }
    return 0;
}

#ifndef ORVALDA_FUZZING
int main(int argc, char** argv) { return orvalda::test::replayFuzzInputs(argc, argv, "replies"); }
#endif
