// The fuzz drivers of the readers: each takes a byte buffer and runs one
// reader on it the way the program does, in-process, on a store set up as at
// start-up; and the seeded mutator that the mutation test and the loop mode
// of scripts/fuzz.sh share with the libFuzzer entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// What one run of a driver gave: whether the reader refused the input, the
// file it read (which a refusal must name), and the messages it wrote.
struct FuzzOutcome {
    bool refused = false;
    std::string path;
    std::vector<std::string> messages;
};

// One reader under fuzzing: its name (also its corpus folder under
// tests/data/fuzz), its driver, whether a refusal must name the file, and the
// mutations the test suite runs (fewer where one run rebuilds the store).
struct FuzzReader {
    const char* name;
    FuzzOutcome (*run)(const std::string& input);
    bool refusalNamesFile;
    int mutations = 250;
};

// Every reader with a driver.
const std::vector<FuzzReader>& FuzzReaders();

// The reader of the name, or null.
const FuzzReader* FindFuzzReader(const std::string& name);

// Builds the store, the texts, the batch folder and the fixtures the drivers
// rely on, once per process (a scratch folder removed at exit). Every driver
// calls it first.
void SetUpFuzzProcess();

// The corpus of a reader: every file of tests/data/fuzz/<reader>/, by name.
std::vector<std::string> LoadFuzzCorpus(const std::string& folder);

// Mutations of reader inputs, reproducible from their seed: bit flips, byte
// edits, numeric boundary swaps, token and line deletion and repetition,
// truncation, long runs, NUL, CR and CRLF line ends, a byte order mark, bytes
// that are not UTF-8 and splices of two inputs. Each call stacks one to four
// of them.
class FuzzMutator {
public:
    explicit FuzzMutator(uint64_t seed) : random_(seed) {}
    std::string Mutate(const std::string& input, const std::vector<std::string>& corpus);

private:
    size_t Below(size_t bound) { return bound == 0 ? 0 : std::uniform_int_distribution<size_t>(0, bound - 1)(random_); }
    void MutateOnce(std::string& text, const std::vector<std::string>& corpus);

    std::mt19937_64 random_;
};
