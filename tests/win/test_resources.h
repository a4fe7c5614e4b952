#pragma once

// Dialog templates of the tests alone; shared by test_resources.rc and the tests.
#define IDD_TEST_PLACED 201           // DIALOGEX at 20, 30
#define IDD_TEST_ABSOLUTE_ORIGIN 202  // DIALOGEX at 0, 0 of the screen (DS_ABSALIGN)
#define IDD_TEST_PLAIN_ORIGIN 203     // DIALOG at 0, 0
#define IDD_TEST_PLAIN_PLACED 204     // DIALOG at 20, 30
