#pragma once
// The fuzzer's own settings a target runs best with.

#include <cstddef>
#include <vector>

namespace fuzz {

// The command line with a rarity threshold of 16 put before its flags, so
// that one given there still wins. Under the default threshold (255
// sightings) an input touching many coverage features keeps thousands of
// them "rare", and the fuzzer searched that list once for every feature
// each input touched, which could take longer than the target itself.
inline std::vector<char*> WithRarityThreshold(int argc, char** argv)
{
    static char threshold[] = "-entropic_feature_frequency_threshold=16";
    std::vector<char*> args;
    args.reserve(std::size_t(argc) + 2);
    args.push_back(argv[0]);
    args.push_back(threshold);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    return args;
}

// Puts that command line in place of the one libFuzzer hands its
// initialisation.
inline void UseRarityThreshold(int* argc, char*** argv)
{
    if (argc && argv && *argv && *argc >= 1) {
        static std::vector<char*> args = WithRarityThreshold(*argc, *argv);
        *argc = int(args.size()) - 1;
        *argv = args.data();
    }
}

} // namespace fuzz
