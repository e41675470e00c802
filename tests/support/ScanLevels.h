#pragma once
// Runs a property test once at every vector level of the filter's scan, skipping the levels the
// processor lacks, and makes the random fields those tests feed it.

#include "FilterScan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>

class EveryScanLevel : public ::testing::TestWithParam<TFilterScanLevel> {
protected:
    void SetUp() override
    {
        if (SetFilterScanLevel(GetParam()) != GetParam())
            GTEST_SKIP() << "this processor lacks the vector instructions of that scan";
    }
    void TearDown() override { SetFilterScanLevel(TFilterScanLevel::Avx512); }
};

inline const auto kEveryScanLevel
    = ::testing::Values(TFilterScanLevel::Plain, TFilterScanLevel::Avx2, TFilterScanLevel::Avx512);

inline std::string ScanLevelName(const ::testing::TestParamInfo<TFilterScanLevel>& param)
{
    switch (param.param) {
    case TFilterScanLevel::Plain:
        return "Plain";
    case TFilterScanLevel::Avx2:
        return "Avx2";
    case TFilterScanLevel::Avx512:
        return "Avx512";
    }
    return "Unknown";
}

// Texts of up to a given length over a small alphabet, so that hits are dense and repeated.
class TRandomText final {
public:
    TRandomText(std::u16string alphabet, unsigned seed)
        : m_alphabet(std::move(alphabet))
        , m_rng(seed)
    {
    }
    int Pick(int lo, int hi) { return std::uniform_int_distribution(lo, hi)(m_rng); }
    std::u16string operator()(int maxLength)
    {
        std::u16string text;
        const int length = Pick(0, maxLength);
        for (int i = 0; i < length; ++i)
            text += m_alphabet[static_cast<std::size_t>(Pick(0, static_cast<int>(m_alphabet.size()) - 1))];
        return text;
    }

private:
    std::u16string m_alphabet;
    std::mt19937 m_rng;
};
