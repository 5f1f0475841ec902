# The demo's headless run, sourced by scripts/demo.sh once launcher.exe runs
# under Xvfb: plays the player through the launcher's windows with
# zrn-demo-drive (real X clicks) and zrn-winmsg (the messages other
# programs send), stage by stage, and writes a screenshot of each stage into
# $shots. Uses demo.sh's variables (build, demo, launcher, server, publisher,
# shots, timeout, launcher_pid) and functions (say, report_progress,
# launcher_done). Every wait ends at its deadline with a message naming the
# stage and a screenshot of the whole screen; the run then ends with status 1.

drive="$build/bin/zrn-demo-drive"
winmsg="$build/bin/zrn-winmsg"
game_folder="$launcher/Zerathyn Game"

# Names the launcher and its skin use: window titles are the forms' class
# names, the main window carries the property naming its own handle.
readonly main_title=Launcher setup_title=SetupPathForm predlc_title=PreDlcForm msgbox_title=MsgBox
readonly main_property=_ZRN_LAUNCHER_
readonly msg_show_window=2026 msg_command=0x0111 msg_exit=2028 msg_close=16
readonly game_window_class=UnityWndClass
# Window-relative centres of the buttons a player clicks (resources/themes/default):
# btn_set_path of main/tab_asset_setup.xml inside tab_assets (300,650,1010,734);
# btn_ok of setup/skin.xml (180 x 40 at the top of the 68 px bottom row, centred);
# btn_download_ctrl of main/tab_predlc_before.xml (32 x 32, 4 px from the right
# and the top of tab_predlc at 1040,598,1300,638); btn_confirm of predlc/skin.xml
# (140 x 40, right-aligned in the 72 px bottom row of the 520 x 300 window, padding
# 0,16,32,16); btn_game of main/skin.xml (1040,652,1300,728).
readonly set_path_button=(975 699) install_button=(280 252) predlc_button=(1280 618)
readonly predlc_confirm_button=(418 264) game_button=(1170 690)

stage="" shot_count=0 last_shot="" last_action=0 answered_boxes=""

# Writes a PNG of the area of the windows titled by the arguments (the whole
# screen without any) as $shots/NN-name.png; false when there is none.
screenshot() {  # name, titles...
  local name=$1 file
  shift
  file=$(printf '%s/%02d-%s.png' "$shots" "$((shot_count + 1))" "$name")
  "$drive" shot "$file" "$@" || return 1
  shot_count=$((shot_count + 1))
  last_shot=$file
  say "screenshot ($stage): $file"
}

fail() {
  local where="no screenshot of the screen"
  screenshot "failed-$stage" && where="the screen is in $last_shot"
  echo "demo: stage $stage failed: $*; $where; the launcher's output is in $demo/launcher.log" >&2
  exit 1
}

# A message box (the restart question after the self-update, or a failure)
# gets a screenshot once and the answer "later": its cancel button (btn_no of
# msgbox/skin.xml, 140 x 40, the left one of two centred 24 px apart at the
# top of the 64 px bottom row of the 460 x 260 window). A box with one button
# has it in the middle, where two buttons leave their gap.
readonly msgbox_cancel_button=(148 216) msgbox_single_button=(230 216)
answer_message_box() {
  local box
  box=$("$drive" find "$msgbox_title" 2>/dev/null) || return 0
  "$drive" painted "$msgbox_title" >/dev/null 2>&1 || return 0
  if [[ " $answered_boxes " != *" $box "* ]]; then
    answered_boxes+=" $box"
    screenshot "$stage-message-box" "$main_title" "$msgbox_title" || true
    say "a message box is open; answering it with its cancel button"
  fi
  click "$msgbox_title" "${msgbox_cancel_button[@]}"
  closed "$msgbox_title" || click "$msgbox_title" "${msgbox_single_button[@]}"
}

# Polls until the check (a command) holds: between polls runs the action (a
# command, at most every 3 s), answers message boxes and prints progress.
poll() {  # what, action, check...
  local what=$1 action=$2
  shift 2
  local deadline=$((SECONDS + timeout))
  last_action=0
  until "$@"; do
    kill -0 "$launcher_pid" 2>/dev/null || fail "the launcher ended while waiting for: $what"
    [[ $SECONDS -lt $deadline ]] || fail "no $what within ${timeout} s"
    answer_message_box
    report_progress
    if [[ $((SECONDS - last_action)) -ge 3 ]]; then
      last_action=$SECONDS
      $action
    fi
    sleep 0.2
  done
  report_progress
}

# Waits until the work is done (the check); the first poll that finds it
# under way (the function `started` holds, the check not yet) writes the
# screenshot. Small downloads may be done before any poll sees them running.
under_way_shot=""
done_or_shoot() {  # name, started, check...
  local name=$1 started=$2
  shift 2
  "$@" && return 0
  if [[ -z "$under_way_shot" ]] && $started; then
    under_way_shot=$name
    screenshot "$name" "$main_title" || fail "no screenshot of the main window"
  fi
  return 1
}
wait_showing_progress() {  # name, what, started, check...
  local name=$1 what=$2 started=$3
  shift 3
  under_way_shot=""
  poll "$what" : done_or_shoot "$name" "$started" "$@"
  [[ -n "$under_way_shot" ]] || say "$what before a screenshot could show it under way"
}

painted() { "$drive" painted "$1" >/dev/null 2>&1; }
closed() { ! "$drive" find "$1" >/dev/null 2>&1; }
click() { "$drive" click "$@" || true; }  # title, x, y; a window still missing is clicked next time
main_window() { winmsg_post "$main_property" "$@"; }
winmsg_post() { "$winmsg" post --property "$@" >/dev/null 2>&1 || true; }

# Whether the installed game's map is the served one of the release.
game_is() { cmp -s "$game_folder/version_map.txt" "$demo/root/game/$1/version_map.txt"; }
# Whether the server was asked for a file of the release since the stage began
# (its map and patch list are fetched by every check).
access_mark=0
mark_access() { access_mark=$(log_lines "$server/access.log"); }
fetched_from() {
  tail -n +"$((access_mark + 1))" "$server/access.log" 2>/dev/null |
    grep "\"/game/$1/" | grep -qv -e '/version_map.txt"' -e '/patch_list.txt"'
}

stage_main_window() {
  stage=main-window
  poll "painted main window" : painted "$main_title"
  screenshot main-window "$main_title" || fail "no screenshot of the main window"
  poll "launcher 1.0.1 downloaded into update/" : launcher_done
  screenshot launcher-checked "$main_title" "$msgbox_title" || fail "no screenshot of the main window"
}

install_under_way() { fetched_from 1_0_0; }

stage_install() {
  stage=install
  mark_access
  poll "install-path window after a click on btn_set_path" "click $main_title ${set_path_button[*]}" \
    painted "$setup_title"
  screenshot install-path "$main_title" "$setup_title" || fail "no screenshot of $setup_title"
  poll "install start after a click on btn_ok" "click $setup_title ${install_button[*]}" closed "$setup_title"
  wait_showing_progress installing "game 1_0_0 installed" install_under_way game_is 1_0_0
  say "game 1_0_0 installed in $game_folder"
  screenshot installed "$main_title" || fail "no screenshot of the main window"
}

# What another program does to have the launcher look for an update.
ask_check() { main_window "$msg_show_window" 1 0; }

stage_update() {
  stage=update
  mark_access
  "$publisher" gate --dir "$demo" --game 1_0_1 --next 1_0_2
  poll "update to 1_0_1 after message $msg_show_window (1, 0)" ask_check fetched_from 1_0_1
  wait_showing_progress updating "game 1_0_1 installed" : game_is 1_0_1
  say "game updated to 1_0_1"
  screenshot updated "$main_title" || fail "no screenshot of the main window"
}

predownload_folder="$launcher/update/predownload/1_0_2"
# The panel's button shows once a check has found the next release; another check is asked meanwhile.
click_predlc() { click "$main_title" "${predlc_button[@]}"; ask_check; }
predownload_under_way() { [[ -d "$predownload_folder" ]]; }
predownload_done() {
  [[ -f "$predownload_folder/predownload_version_map.txt" && ! -e "$predownload_folder/tmp_predownload_version_map.txt" ]]
}

stage_predownload() {
  stage=pre-download
  poll "pre-download window after a click on the pre-download panel's button" click_predlc painted "$predlc_title"
  screenshot pre-download-confirm "$main_title" "$predlc_title" || fail "no screenshot of $predlc_title"
  poll "pre-download start after a click on btn_confirm" "click $predlc_title ${predlc_confirm_button[*]}" \
    closed "$predlc_title"
  wait_showing_progress pre-downloading "pre-download of 1_0_2 complete" predownload_under_way predownload_done
  say "game 1_0_2 pre-downloaded into $predownload_folder"
  screenshot pre-downloaded "$main_title" || fail "no screenshot of the main window"
}

game_record="$game_folder/fake_game_record.json"
# A click while the game starts would bring the game forward and hide the launcher.
click_game() { [[ -e "$game_record" ]] || click "$main_title" "${game_button[@]}"; }
game_announced() { grep -q announced "$game_record" 2>/dev/null; }
launcher_ended() { ! kill -0 "$launcher_pid" 2>/dev/null; }

stage_game() {
  stage=game
  poll "game start after a click on btn_game" click_game game_announced
  say "the game runs ($game_record)"
  if closed "$main_title"; then
    say "the launcher rests in the tray while the game runs; opening it as the tray menu does"
    main_window "$msg_show_window" 0 0
  fi
  poll "main window shown while the game runs" : painted "$main_title"
  screenshot game-running "$main_title" || fail "no screenshot of the main window"
  stage=exit
  say "leaving through the tray menu's exit command"
  local deadline=$((SECONDS + timeout))
  main_window "$msg_command" "$msg_exit" 0
  until launcher_ended; do
    [[ $SECONDS -lt $deadline ]] || fail "the launcher did not end within ${timeout} s of the exit command"
    sleep 0.2
  done
}

# Ends the game the run started, if it runs (demo.sh's cleanup calls it).
close_game() { "$winmsg" post --class "$game_window_class" "$msg_close" >/dev/null 2>&1 || true; }

play_headless() {
  stage_main_window
  stage_install
  stage_update
  stage_predownload
  stage_game
  say "headless run done: $shot_count screenshots in $shots"
}
