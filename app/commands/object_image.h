// ObjectImage: an object written to an in-memory HDM image when a dialog
// over it opens; Restore() reads the image back, so every change made while
// the dialog was open is undone (its Cancel), and OK simply drops the image.
#pragma once

#include <string>

#include "base/dstring.h"
#include "storage/dobject.h"

class ObjectImage {
 public:
  explicit ObjectImage(DObject& object);
  // Reads the image back into the object; false (with ErrorText()) when the
  // image could not be read, which leaves the object as far as it was read.
  bool Restore();
  const DString& ErrorText() const { return error_; }
  size_t Size() const { return image_.size(); }

 private:
  DObject& object_;
  std::string image_;
  DString error_;
};
