# The build settings shared by run.sh and test.sh (sourced, not run): one
# ccache setting, so that both reuse each other's objects across checkouts.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1 CCACHE_DIR=${CCACHE_DIR:-$HOME/.ccache}
