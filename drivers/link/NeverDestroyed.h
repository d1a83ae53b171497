#pragma once
// The one idiom for the statics of the line code that must outlive every
// other static of the program: a front end's own statics (the line
// reservation of qt40, the in-process simulated device and its thread) may
// still close lines and release reservations at exit, after the statics of
// a library would be gone. Each user keeps its state in a type of its own,
// so no two share an object.

namespace qt40 {

template <class T>
T& NeverDestroyed() {
  static T* object = new T;
  return *object;
}

}  // namespace qt40
