#include "driver/banner.h"

// The version is the project's, given by the build (ZENTROVA_VERSION), the same that
// filebase --version shows and the package carries.
// __DATE__ and __TIME__ read "Jul  3 1995" and "08:59:49"; a build that sets
// SOURCE_DATE_EPOCH gets them from that time, so its banner is reproducible.
void print_banner(std::ostream& console) {
  console << "Allfiles-List-Generator to Vellmar-Filebase by the Zentrova project, v" ZENTROVA_VERSION "\n"
          << "Compiled at " << __DATE__ << ", " << __TIME__ << " in sunny Saltbay.\n"
          << "type zentrova -? displays commandline-help\n";
}

void print_help(std::ostream& console) {
  console << "-?             this helpscreen\n"
          << "-c<filename>   the path and filename of zentrova-config\n"
          << "               default : zentrova.prm\n\n";
}
