/*
 * Tests the stream in a per-process temporary folder: bytes reach the target only at Close(),
 * backslash paths work, failed opens and dropped streams leave the old file, memory mode collects
 * bytes, permissions survive replacement with and without the disk wait, and stale temporaries of
 * dead writers are removed.
 */
#include "base/byte_stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

class ByteStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps parallel test runs apart.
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
  // The folder "missing" is never created, so the temporary cannot be made.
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
  // One entry: the destructor unlinked the dropped stream's temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ByteStreamTest, MemoryModeCollectsBytes) {
  DByteStream out;
  out.OpenMemoryWrite();
  std::string big(25000, 'z');
  out.Write(big);
  // In memory mode Close() writes nothing and reports success because no target is set.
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
    // A mode other than the default shows whether Close() copies it onto the new file.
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

// A save that was killed left its temporary file; the next save of the same
// file removes it, and only it.
TEST_F(ByteStreamTest, NextSaveRemovesTheTemporaryOfAKilledOne) {
  // The id of a process that has ended.
  const pid_t child = ::fork();
  // The child exits at once and is reaped, so kill() on its id normally reports ESRCH.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  // The parent is alive and is not this process, so the own-process rule does not decide this
  // case.
  const std::string alive = std::to_string(::getppid());
  const std::string path = (dir_ / "p.orx").string();
  // Only names of the form target, mark, digits, ".", digits with a dead process id go; a letter
  // before the id, a missing counter, another target or another mark keep the file.
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"p.orx.orvalis-tmp." + dead + ".0", true},
      {"p.orx.orvalis-tmp." + dead + ".17", true},
      {"p.orx.orvalis-tmp." + alive + ".0", false},  // its writer may still run
      {"p.orx.orvalis-tmp.x" + dead + ".0", false},
      {"p.orx.orvalis-tmp." + dead, false},
      {"q.orx.orvalis-tmp." + dead + ".0", false},   // another file's
      {"p.orx.tmp" + dead + "_0", false},
  };
  for (const Case& c : cases) {
    DByteStream w;
    // The fake temporaries are written as ordinary targets without the disk wait, so these Close()
    // calls do no cleanup of their own.
    ASSERT_TRUE(w.OpenWrite((dir_ / c.name).string(), false));
    w.Write("half");
    // Rename into place without the look-around (no disk wait).
    ASSERT_TRUE(w.Close());
  }
  DByteStream save;
  // The default flushToDisk makes this Close() run RemoveStaleTemps() on p.orx.
  ASSERT_TRUE(save.OpenWrite(path));
  save.Write("whole");
  ASSERT_TRUE(save.Close());
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(path));
}
