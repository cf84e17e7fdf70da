// The length-of-service totals on any protocol, under every option: no crash, the protocol ends
// with the separator and the result line followed only by notes of overlaps, and running the
// totals on their own output gives the same protocol and the same totals.
#include "fuzz/fuzz_support.h"
#include "service/totals.h"
#include "toolkit/file_io.h"

#include <cstdint>
#include <string_view>

using namespace trimelan;
using fuzz_support::Check;

namespace {

void checkTotals(const Lines& input, const ServiceOptions& options) {
    Lines protocol = input;
    const ServiceTotals first = CalculateServiceTotals(protocol, options);
    if (!input.empty()) {
        std::size_t notes = 0;
        while (notes < protocol.size() &&
               protocol[protocol.size() - 1 - notes].starts_with("<---- "))
            ++notes;
        Check(
            protocol.size() >= notes + 2 && protocol[protocol.size() - notes - 2] == SeparatorLine,
            "the protocol ends with the separator, the result and the notes");
    }
    Lines again = protocol;
    const ServiceTotals second = CalculateServiceTotals(again, options);
    Check(again == protocol, "the totals of the totals are the same protocol");
    Check(second.totalDays == first.totalDays && second.totalSpan == first.totalSpan &&
              second.daysText == first.daysText && second.ymdText == first.ymdText,
          "the totals of the totals are the same totals");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Lines protocol = SplitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const bool merge : {false, true}) {
        for (const SpanMethod method :
             {SpanMethod::ThirtyDays, SpanMethod::Calendar, SpanMethod::Insurance})
            checkTotals(protocol, {merge, method});
    }
    return 0;
}
