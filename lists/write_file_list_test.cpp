#include "lists/write_file_list.h"
#include <gtest/gtest.h>
