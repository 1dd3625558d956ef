// The exception kinds the program catches by kind.
#pragma once
#include <stdexcept>
#include "Core.h"

class RuntimeException : public std::runtime_error {
 public:
  explicit RuntimeException(const String& message = "", int64 errorNumber = 0)
      : std::runtime_error(message), ErrorNumber(errorNumber) {}
  String Message() const { return what(); }
  int64 ErrorNumber;
};

// A file that cannot be opened, created, written or copied; a folder that cannot be created.
class IOException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// Text that is not valid JSON, or a JSON value used as the wrong kind.
class JSONException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// A missing JSON member or dictionary key; a failed look-up by name.
class KeyNotFoundException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// Use of a Nil object.
class NilObjectException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// A value that cannot be converted to the requested type; a failed class cast.
class TypeMismatchException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

class OutOfBoundsException : public RuntimeException {
 public:
  using RuntimeException::RuntimeException;
};

// Raises NilObjectException when p is empty; returns p otherwise.
template <class P>
P& NilCheck(P& p, const char* what = "Nil object") {
  if (!p) throw NilObjectException(what);
  return p;
}
