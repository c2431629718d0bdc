#pragma once
// The sorting of a page's file tables: the script gives each column header marked
// data-sort a button; a click sorts the table's rows by that column, a second click
// the other way, and the header shows the order (aria-sort). Without the script the
// rows stay in the base's order. The kinds of data-sort:
//   name   the text before the row header's "new" mark, ignoring case;
//   date   YYYY-MM-DD, "unknown" first;
//   time   the instant of the cell's <time>;
//   size   the exact bytes of the cell's title ("308 bytes");
//   count  the cell's number, as long as it is.
// Rows of equal keys keep their order.
#include <string_view>

namespace web {

inline constexpr std::string_view kSortScript =
    "(function () {\n"
    "  function padded(digits) { return (\"000000000000000000000000000000\" + digits).slice(-30); }\n"
    "  function key(row, index, kind) {\n"
    "    var cell = row.cells[index];\n"
    "    if (!cell) return \"\";\n"
    "    if (kind === \"name\") return (cell.firstChild ? cell.firstChild.textContent : \"\").trim().toLowerCase();\n"
    "    if (kind === \"size\") return padded(cell.title.replace(/\\D/g, \"\"));\n"
    "    if (kind === \"count\") return padded(cell.textContent.replace(/\\D/g, \"\"));\n"
    "    if (kind === \"time\") {\n"
    "      var time = cell.querySelector(\"time\");\n"
    "      return time ? padded(String(Date.parse(time.dateTime) / 1000 + 1e12)) : \"\";\n"
    "    }\n"
    "    return cell.textContent === \"unknown\" ? \"\" : cell.textContent;\n"
    "  }\n"
    "  function sort(header) {\n"
    "    var table = header.closest(\"table\");\n"
    "    var body = table.tBodies[0];\n"
    "    var ascending = header.getAttribute(\"aria-sort\") !== \"ascending\";\n"
    "    var others = table.querySelectorAll(\"th[aria-sort]\");\n"
    "    for (var i = 0; i < others.length; i++) others[i].removeAttribute(\"aria-sort\");\n"
    "    header.setAttribute(\"aria-sort\", ascending ? \"ascending\" : \"descending\");\n"
    "    var index = header.cellIndex, kind = header.getAttribute(\"data-sort\");\n"
    "    var rows = [];\n"
    "    for (var r = 0; r < body.rows.length; r++) rows.push({ row: body.rows[r], key: key(body.rows[r], index, kind), at: r });\n"
    "    rows.sort(function (a, b) {\n"
    "      var order = a.key < b.key ? -1 : a.key > b.key ? 1 : 0;\n"
    "      return (ascending ? order : -order) || a.at - b.at;\n"
    "    });\n"
    "    var sorted = document.createDocumentFragment();\n"
    "    for (var s = 0; s < rows.length; s++) sorted.appendChild(rows[s].row);\n"
    "    body.appendChild(sorted);\n"
    "  }\n"
    "  var headers = document.querySelectorAll(\"th[data-sort]\");\n"
    "  for (var h = 0; h < headers.length; h++) {\n"
    "    var button = document.createElement(\"button\");\n"
    "    button.type = \"button\";\n"
    "    while (headers[h].firstChild) button.appendChild(headers[h].firstChild);\n"
    "    headers[h].appendChild(button);\n"
    "    button.addEventListener(\"click\", sort.bind(null, headers[h]));\n"
    "  }\n"
    "})();\n";

}  // namespace web
