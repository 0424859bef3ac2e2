// Converts a position number as the sequence scans read it: leading blanks, an optional sign,
// then the leading decimal digits; 0 when there are none. Values beyond 63 bits saturate.
// Fed one byte at a time, so a number may span buffer blocks. No Qt.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>

class PositionNumber {
  public:
    void Reset() {
        phase_ = Phase::kLeading;
        negative_ = false;
        magnitude_ = 0;
    }

    void Feed(unsigned char c) {
        switch (phase_) {
            case Phase::kLeading:
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
                    return;
                phase_ = Phase::kDigits;
                if (c == '+' || c == '-') {
                    negative_ = c == '-';
                    return;
                }
                [[fallthrough]];
            case Phase::kDigits:
                if (c < '0' || c > '9') {
                    phase_ = Phase::kDone;
                    return;
                }
                // Past 2^63 - 1 the value saturates; stop growing so nothing overflows.
                {
                    const int64_t digit = c - '0';
                    magnitude_ =
                        magnitude_ > (kLimit - digit) / 10 ? kLimit : magnitude_ * 10 + digit;
                }
                return;
            case Phase::kDone:
                return;
        }
    }

    int64_t Value() const {
        if (negative_)
            return magnitude_ >= kLimit ? std::numeric_limits<int64_t>::min() : -magnitude_;
        return magnitude_ >= kLimit ? std::numeric_limits<int64_t>::max() : magnitude_;
    }

    static int64_t Of(std::string_view text) {
        PositionNumber number;
        number.Reset();
        for (char c : text) number.Feed(static_cast<unsigned char>(c));
        return number.Value();
    }

  private:
    // Any magnitude from this on stands for the saturated value.
    static constexpr int64_t kLimit = std::numeric_limits<int64_t>::max();
    enum class Phase { kLeading, kDigits, kDone };
    Phase phase_ = Phase::kLeading;
    bool negative_ = false;
    int64_t magnitude_ = 0;
};
