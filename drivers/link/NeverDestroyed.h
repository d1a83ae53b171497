#pragma once
// The one idiom for the statics of the line code that must outlive the
// channel: the channel is a global object whose destructor may close its
// line at exit, after the statics of a library would be gone. Each user
// keeps its state in a type of its own, so no two share an object.

namespace qt40 {

template <class T>
T& NeverDestroyed() {
  static T* object = new T;
  return *object;
}

}  // namespace qt40
