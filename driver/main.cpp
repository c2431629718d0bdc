#include <iostream>

#include "driver/driver.h"

int main(int argc, char** argv) {
  const int status = run_zentrova(argc, argv, std::cout);
  std::cout.flush();
  return status;
}
