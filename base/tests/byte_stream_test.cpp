#include "base/byte_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

class ByteStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("bytestream_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ByteStreamTest, WritesOnCloseAndReadsWhole) {
  std::string path = (dir_ / "a.bin").string();
  DByteStream out;
  ASSERT_TRUE(out.OpenWrite(path));
  out.Write("abc");
  out.WriteByte(0);
  out.Write("def");
  EXPECT_FALSE(fs::exists(path)) << "nothing reaches the target before Close";
  ASSERT_TRUE(out.Close());
  DByteStream in;
  ASSERT_TRUE(in.OpenRead(path));
  EXPECT_EQ(in.Size(), 7u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(in.Data()), 7), std::string("abc\0def", 7));
  char two[2];
  EXPECT_EQ(in.Read(two, 2), 2u);
  EXPECT_EQ(in.Remaining(), 5u);
  EXPECT_EQ(fs::directory_iterator(dir_)->path().filename(), "a.bin") << "no temporary file left";
}

TEST_F(ByteStreamTest, AcceptsBackslashSeparators) {
  fs::create_directories(dir_ / "sub");
  std::string path = dir_.string() + "\\sub\\b.txt";
  DByteStream out;
  ASSERT_TRUE(out.OpenWrite(path));
  out.Write("x");
  ASSERT_TRUE(out.Close());
  EXPECT_TRUE(fs::exists(dir_ / "sub" / "b.txt"));
}

TEST_F(ByteStreamTest, FailedOpenLeavesTheOldFile) {
  std::string path = (dir_ / "missing" / "c.txt").string();
  DByteStream out;
  EXPECT_FALSE(out.OpenWrite(path));
  DByteStream in;
  EXPECT_FALSE(in.OpenRead(path));
  EXPECT_FALSE(in.OpenRead(""));
  EXPECT_FALSE(in.OpenRead(dir_.string())) << "a folder is not a file";
}

TEST_F(ByteStreamTest, DroppedStreamKeepsThePreviousContent) {
  std::string path = (dir_ / "d.txt").string();
  {
    DByteStream out;
    ASSERT_TRUE(out.OpenWrite(path));
    out.Write("old");
    ASSERT_TRUE(out.Close());
  }
  {
    DByteStream out;  // destroyed without Close, as after an exception
    ASSERT_TRUE(out.OpenWrite(path));
    out.Write("new and longer");
  }
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ByteStreamTest, MemoryModeCollectsBytes) {
  DByteStream out;
  out.OpenMemoryWrite();
  std::string big(25000, 'z');
  out.Write(big);
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(out.TakeBytes(), big);
}

TEST_F(ByteStreamTest, ReplacingAFileWorksTheSameWithAndWithoutTheDiskFlush) {
  // Skipping the wait for the disk must not give up the temporary file, the
  // rename over the old file or its permissions.
  for (bool flush : {true, false}) {
    SCOPED_TRACE(flush ? "flushToDisk" : "no flush");
    std::string path = (dir_ / (flush ? "f1.txt" : "f0.txt")).string();
    {
      DByteStream out;
      ASSERT_TRUE(out.OpenWrite(path, flush));
      out.Write("first");
      ASSERT_TRUE(out.Close());
    }
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    {
      DByteStream out;
      ASSERT_TRUE(out.OpenWrite(path, flush));
      out.Write("second, longer");
      std::string before;
      ASSERT_TRUE(ReadWholeFile(path, before));
      EXPECT_EQ(before, "first") << "the old file stays until Close";
      ASSERT_TRUE(out.Close());
    }
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "second, longer");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    {
      DByteStream out;  // dropped without Close
      ASSERT_TRUE(out.OpenWrite(path, flush));
      out.Write("lost");
    }
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "second, longer");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "no temporary file left";
}
