/*
 * Checks how byte counts are worded and that a request is refused when it exceeds the machine's
 * memory.
 */
#include "recordio/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "recordio/recordio.h"

namespace {

TEST(Memory, TextAndRefusal) {
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 MiB"},
               {512LL << 20, "512 MiB"},
               {1LL << 30, "1.0 GiB"},
               {(45LL << 30) / 10, "4.5 GiB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(recordio::memory_text(c.bytes), c.text);
  }
  ASSERT_GT(recordio::available_memory_bytes(), 0);
  EXPECT_NO_THROW(recordio::require_memory(1 << 20, "a small model"));
  try {
    // 2^60 bytes are 2^30 GiB, hence the 1073741824.0 in the message.
    recordio::require_memory(1LL << 60, "the model of 3 x 2 cells");
    FAIL() << "an exbibyte was granted";
  } catch (const recordio::FatalError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("the model of 3 x 2 cells needs 1073741824.0 GiB of memory, the "
                            "machine has \"",
                            0),
              0u)
        << message;
    // The amount available differs between machines, so only the start and these last 11
    // characters are compared.
    EXPECT_EQ(message.substr(message.size() - 11), "\" available") << message;
  }
}

}  // namespace
