# The browser build's folder end to end, in Chromium and in WebKit through their WebDriver
# (run_web_e2e.sh). tools/dev.sh web puts the folder together after the build
# (tools/web/assemble_page.sh), so the test runs on what that left in the build's folder.
kreisbahnen_test(web_e2e LABELS e2e TIMEOUT 1200
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_web_e2e.sh ${CMAKE_BINARY_DIR}/Kreisbahnen-${PROJECT_VERSION}-Web
            ${CMAKE_BINARY_DIR}/web-e2e-artifacts)
