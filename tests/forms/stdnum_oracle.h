// Answers from python-stdnum (tests/peers/stdnum_oracle.py) for a batch of
// check-digit cases, one process for the whole batch.
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace orvalda::test {

// Each case is (kind, value); the answers come back in the same order.
// Fails the running test when the peer cannot run.
std::vector<QString> askStdnum(const std::vector<std::pair<QString, QString>>& cases);

}  // namespace orvalda::test
