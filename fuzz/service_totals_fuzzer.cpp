// The length-of-service totals on any protocol: no crash, the protocol ends with the separator
// and the result line, and running the totals on their own output gives the same protocol and
// the same totals.
#include "fuzz/fuzz_support.h"
#include "service/totals.h"
#include "toolkit/file_io.h"

#include <cstdint>
#include <string_view>

using namespace trimelan;
using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Lines protocol = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    const bool empty = protocol.empty();
    const ServiceTotals first = CalculateServiceTotals(protocol);
    if (!empty) {
        Check(protocol.size() >= 2 && protocol[protocol.size() - 2] == SeparatorLine,
              "the protocol ends with the separator and the result");
    }
    Lines again = protocol;
    const ServiceTotals second = CalculateServiceTotals(again);
    Check(again == protocol, "the totals of the totals are the same protocol");
    Check(second.totalDays == first.totalDays && second.totalSpan == first.totalSpan &&
              second.daysText == first.daysText && second.ymdText == first.ymdText,
          "the totals of the totals are the same totals");
    return 0;
}
