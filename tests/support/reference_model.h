// The markup parser (parse_page) and the layout (layout_page) written out
// step by step, every rule as plainly as it can be said, without fast paths
// or caches, so that differential tests can hold the real parser and layout
// against the rules. Slow; for tests only.
//
// Where the rules leave a choice open, the model makes the implementation's
// choice: add_target refuses a 255th id, a picture that did not load or that
// the scalings left without pixels is not stored, the cell at which a step
// began is font 0 when the step begins at N.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "render/screen.h"

// The bytes of a page file as the parser reads them (prepare_page_text): the
// byte-order mark dropped, well-formed UTF-8 with a multi-byte sequence as
// ISO 8859-1, every line feed not after a carriage return as CR LF.
std::string reference_page_text(const std::string& file_bytes);

// Where the markup begins (markup_start), or -1 for plain text.
int32_t reference_markup_start(const std::string& bytes);

// Parses `bytes` into the page's cells (exactly N cells), `source_lines` (which
// arrives holding source line 0), its title, the picture slots and the
// target table, as parse_page does.
void reference_parse(const std::string& bytes, Screen& screen, std::vector<SourceLine>& source_lines);

// Lays out the page's cells and `source_lines` into its lines, as
// layout_page does.
void reference_layout(Screen& screen, const std::vector<SourceLine>& source_lines);
