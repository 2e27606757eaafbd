// Names of the user's note templates: what a typed name becomes, and which names may name a file.
#pragma once

#include <string>

/// Removes the characters a template name may not hold (? / \ * " < > |),
/// then white space at the right end and at the left end. UTF-8 in and out.
std::string CleanTemplateName(const std::string& name);

/// True when a cleaned name can name a file inside the templates directory:
/// not empty, not starting with a dot (".", ".." and hidden files), and free
/// of separators and NUL.
bool IsUsableTemplateName(const std::string& cleaned);
