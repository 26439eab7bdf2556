# bash completion for orvalis-cli
_orvalis_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local commands="help mirror crawl tree search export import --version"
  if [[ $COMP_CWORD -eq 1 ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    return
  fi
  local opts
  case ${COMP_WORDS[1]} in
    mirror) opts="--depth --time --restart --log -q --quiet -U --user-agent --help" ;;
    crawl) opts="--mode --depth-mode --depth --other-servers --available --no-store --no-placeholders --no-run --time --tree --no-map --log -q --quiet -U --user-agent --help" ;;
    export) opts="--force --no-project --no-pages --no-local --help" ;;
    import) opts="--overwrite --help" ;;
    search) opts="--case --words --area --attribute --source-files --help" ;;
    help) opts="mirror crawl tree search export import" ;;
    *) opts="--help" ;;
  esac
  if [[ $cur == -* || ${COMP_WORDS[1]} == help ]]; then
    COMPREPLY=($(compgen -W "$opts" -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _orvalis_cli orvalis-cli
