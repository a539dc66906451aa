// A tiny stand-in for the game that follows the same page contract, used to try the
// shell page, the server and the browser test driver before the real game builds.
// Build: NODE_PATH=/usr/share/nodejs emcc -O2 tools/web/standin/standin.c -o /tmp/standin/kerbside.html --shell-file tools/web/shell.html -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMINIFY_HTML=0 -sEXIT_RUNTIME=1 -lidbfs.js
//
// Like the game, main hands the frames to the page's main loop and returns; the running loop
// keeps the program alive, and the last frame ends it (so the page says the game has closed).
// It reads "--script FILE" and acts on the script's first line:
//   fail   -> finishes with exit code 3
//   hang   -> never finishes (to try the driver's timeout)
//   save   -> counts runs in an IndexedDB-backed file /save/runs.txt, then finishes
//   abort  -> aborts (to try the page's error message and the driver's abort handling)
//   other  -> draws for a second and finishes with exit code 0
#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double start_ms;
static double last_fps_ms;
static int frames;
static int frames_since_fps;
static int exit_code;
static int hang;
static int motion_logged;

static void finish(void) {
  emscripten_cancel_main_loop();
  printf("kerbside: finished with exit code %d\n", exit_code);
  fflush(stdout);
  emscripten_force_exit(exit_code);
}

static EM_BOOL on_motion(int type, const EmscriptenDeviceMotionEvent *e, void *user) {
  (void)type; (void)user;
  if (!motion_logged) {
    motion_logged = 1;
    printf("Device motion: %.2f %.2f %.2f\n", e->accelerationIncludingGravityX,
           e->accelerationIncludingGravityY, e->accelerationIncludingGravityZ);
  }
  return EM_FALSE;
}

static void frame(void) {
  double now = emscripten_get_now();
  double t = (now - start_ms) / 1000.0;
  // The canvas backing store follows its on-screen size so the picture is sharp.
  double css_w, css_h;
  emscripten_get_element_css_size("#canvas", &css_w, &css_h);
  double ratio = emscripten_get_device_pixel_ratio();
  int w = (int)(css_w * ratio), h = (int)(css_h * ratio);
  int cur_w, cur_h;
  emscripten_get_canvas_element_size("#canvas", &cur_w, &cur_h);
  if (w > 0 && h > 0 && (w != cur_w || h != cur_h)) emscripten_set_canvas_element_size("#canvas", w, h);
  glViewport(0, 0, w, h);
  glClearColor(0.1f, 0.35f + 0.2f * (float)(t - (int)t), 0.55f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // A yellow kerb stripe across the lower third, so screenshots show real drawing.
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, h / 4, w, h / 12 + 1);
  glClearColor(0.96f, 0.71f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  frames++;
  frames_since_fps++;
  if (frames == 1) {
    printf("First frame drawn %.0f ms after the start\n", now - start_ms);
    last_fps_ms = now;
  } else if (now - last_fps_ms >= 500.0) {
    printf("fps %.1f\n", frames_since_fps * 1000.0 / (now - last_fps_ms));
    frames_since_fps = 0;
    last_fps_ms = now;
  }
  if (!hang && now - start_ms > 1000.0) finish();
}

// Counts runs in a file on the IndexedDB-backed folder, then finishes.
EMSCRIPTEN_KEEPALIVE void standin_saved(int runs) {
  printf("Saved run count %d\n", runs);
  fflush(stdout);
}

static void save_run(void) {
  EM_ASM({
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    FS.syncfs(true, function(err) {
      if (err) { console.error('load failed: ' + err); }
      var runs = 0;
      try { runs = parseInt(FS.readFile('/save/runs.txt', { encoding: 'utf8' }), 10) || 0; } catch (e) {}
      runs += 1;
      FS.writeFile('/save/runs.txt', String(runs));
      FS.syncfs(false, function(err2) {
        if (err2) { console.error('save failed: ' + err2); return; }
        _standin_saved(runs);
      });
    });
  });
}

int main(int argc, char **argv) {
  start_ms = emscripten_get_now();
  const char *driver = getenv("SDL_VIDEODRIVER");
  printf("Stand-in started with %d argument(s); SDL_VIDEODRIVER=%s\n", argc - 1, driver ? driver : "(unset)");
  for (int i = 1; i < argc; i++) printf("  argument %d: %s\n", i, argv[i]);

  char first[256] = "";
  for (int i = 1; i + 1 < argc; i++) {
    if (strcmp(argv[i], "--script") == 0) {
      FILE *f = fopen(argv[i + 1], "r");
      if (!f) {
        printf("Cannot open script %s\n", argv[i + 1]);
        exit_code = 2;
        printf("kerbside: finished with exit code %d\n", exit_code);
        return exit_code;
      }
      if (!fgets(first, sizeof first, f)) first[0] = '\0';
      fclose(f);
      first[strcspn(first, "\r\n")] = '\0';
      printf("Script first line: %s\n", first);
    }
  }
  if (strcmp(first, "fail") == 0) exit_code = 3;
  if (strcmp(first, "hang") == 0) hang = 1;
  if (strcmp(first, "abort") == 0) abort();
  if (strcmp(first, "save") == 0) save_run();

  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context("#canvas", &attrs);
  if (ctx <= 0) {
    printf("Could not create a WebGL2 context\n");
    printf("kerbside: finished with exit code 1\n");
    return 1;
  }
  emscripten_webgl_make_context_current(ctx);
  emscripten_set_devicemotion_callback(NULL, EM_FALSE, on_motion);
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
