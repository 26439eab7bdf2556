// Progress and stop of an export or import run.
#pragma once

#include <cstdint>
#include <exception>

// Thrown inside an export step when a stop was requested; the run catches
// it and closes the archive normally.
class SmStopZipping : public std::exception {
 public:
  const char* what() const noexcept override { return "zipping stopped"; }
};

// The progress dialog as the runs see it.
class ZipProgress {
 public:
  virtual ~ZipProgress() = default;
  virtual void SetRange(int32_t /*steps*/) {}
  virtual void SetPosition(int32_t /*step*/) {}
  // True once the user asked to stop.
  virtual bool StopRequested() { return false; }
};
