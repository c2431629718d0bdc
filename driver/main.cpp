#include <csignal>
#include <iostream>

#include "driver/driver.h"

int main(int argc, char** argv) {
  // A list that reaches a file-size limit must fail as a write error, with its
  // message and exit status, rather than kill the process.
  std::signal(SIGXFSZ, SIG_IGN);
  const int status = run_zentrova(argc, argv, std::cout);
  std::cout.flush();
  return status;
}
