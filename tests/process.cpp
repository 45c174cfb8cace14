// What the two sides of the process layer (process.h) do alike.

#include "process.h"

#include <fstream>
#include <iterator>

const std::string kInputData = "4\n7\nquinta\n";

std::string read_file(const std::filesystem::path &path)
{
	// Binary mode keeps the bytes as written, where text mode on Windows would turn \r\n into \n.
	// A file that cannot be opened reads as empty.
	std::ifstream in(path, std::ios::binary);
	return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void read_files_left(Result &r, const Options &options, const TempDir &dir,
                     const std::filesystem::path &out_file, const std::filesystem::path &err_file)
{
	if (options.output == Output::file)
		r.out = read_file(out_file);
	if (options.error == Output::file)
		r.err = read_file(err_file);
	// Not recursive: a subfolder adds just its own name. The order is unspecified, so comparisons
	// must not rely on it.
	for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
		r.left.push_back(entry.path().filename().string());
}
