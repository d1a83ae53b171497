#pragma once
// One list of device answer texts of a project.

#include <string>
#include <vector>

namespace qt40::project {

class CArchive;

class CProjectEntry : public std::vector<std::string> {
public:
  using std::vector<std::string>::vector;
  using std::vector<std::string>::operator=;

  // Writing stores a word count and each text scrambled (the list itself is
  // not changed); reading replaces the list.
  void Serialize(CArchive& ar);
};

}  // namespace qt40::project
