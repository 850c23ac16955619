//! Writes the two published Sapling parameter files into a folder, so that neither the tests nor the sandbox
//! download them. The wallet does not link this crate, and checks the files' digests like any others'.

use std::path::PathBuf;
use std::{env, fs, io};

fn main() -> io::Result<()> {
    let folder = env::args_os().nth(1).map(PathBuf::from);
    let folder = folder.ok_or_else(|| io::Error::other("usage: write-sapling-parameters FOLDER"))?;
    let (spend, output) = wagyu_zcash_parameters::load_sapling_parameters();
    fs::create_dir_all(&folder)?;
    fs::write(folder.join("sapling-spend.params"), spend)?;
    fs::write(folder.join("sapling-output.params"), output)
}
