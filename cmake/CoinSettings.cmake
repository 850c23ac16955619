# Values that only the coin's makers know. Nobody can register a host under .invalid, so a build that was
# not given the public nodes cannot be led to a stranger's.
set(BRIMLET_MAINNET_NODE_URL "https://mainnet-node.brimlet.invalid" CACHE STRING "The public Mainnet node")
set(BRIMLET_TESTNET_NODE_URL "https://testnet-node.brimlet.invalid" CACHE STRING "The public Testnet node")
set(BRIMLET_PARAMS_URL "https://download.z.cash/downloads"
    CACHE STRING "Where the Sapling parameter files are downloaded from")
set(BRIMLET_REGTEST_GENESIS "029f11d80ef9765602235e1bc9727e3eb6ba20839319f761fee920d63401e327"
    CACHE STRING "The hash of Regtest's genesis block")

string(TOLOWER ${CMAKE_SYSTEM_NAME} operating_system)
configure_file(cmake/build_settings.h.in generated/build_settings.h @ONLY)
