/*
 * Writes the object to memory when constructed; Restore() reads that image back and keeps the
 * reader's error text when this fails.
 */
#include "app/commands/object_image.h"

#include "storage/dreader.h"
#include "storage/dwriter.h"

ObjectImage::ObjectImage(DObject& object) : object_(object) {
  DWriter writer;
  image_ = writer.SaveToMemory(object_);
}

bool ObjectImage::Restore() {
  DReader reader;
  if (reader.LoadFromMemory(object_, std::string_view(image_))) return true;
  error_ = reader.ErrorText();
  return false;
}
