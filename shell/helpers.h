// The shared helpers, in one include.
#pragma once

#include "shell/current_directory.h"
#include "shell/file_name_part.h"
#include "shell/format_thousands.h"
#include "shell/make_path.h"
#include "shell/shorten_path.h"
#include "shell/skip_blanks.h"
#include "shell/strip_extension.h"
