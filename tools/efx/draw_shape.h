// `efx draw shape`: one three-dimensional shape as a still picture.
#pragma once

namespace efxcli {

// Runs `efx draw shape ARGS...`; `argv` holds the arguments after "shape".
// Messages go to standard error; returns the command's exit status.
int drawShape(int argc, char **argv);

} // namespace efxcli
